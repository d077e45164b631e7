/*
 * Parses JSON text and reads it through light views that share ownership of one document. parse()
 * makes the root view, at() and get() step down to elements, and the as...() calls turn the final
 * view into a plain value. A wrong type, a missing member or an index out of range gives an empty
 * view or the caller's default, so lookups can be chained without checks between them.
 */
#include "engine/Json.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace engine {
namespace {

// Member order matters to keys() ("in the order of the text"), hence the ordered variant.
using Value = nlohmann::ordered_json;

// parse(), at() and get() put nothing but Value pointers behind the untyped handle, which keeps
// this cast valid. An empty view yields null, so callers test m_node first.
const Value* node(const std::shared_ptr<const void>& handle) {
    return static_cast<const Value*>(handle.get());
}

}  // namespace

std::optional<Json> Json::parse(std::string_view text) {
    // The final false turns exceptions off: bad text comes back as a discarded value, tested next.
    auto document = std::make_shared<Value>(Value::parse(text, nullptr, false));
    if (document->is_discarded()) return std::nullopt;
    return Json(std::shared_ptr<const void>(document, document.get()));
}

bool Json::isNull() const {
    return !m_node || node(m_node)->is_null();
}
bool Json::isObject() const {
    return m_node && node(m_node)->is_object();
}
bool Json::isArray() const {
    return m_node && node(m_node)->is_array();
}
bool Json::isString() const {
    return m_node && node(m_node)->is_string();
}
bool Json::isNumber() const {
    return m_node && node(m_node)->is_number();
}
bool Json::isBool() const {
    return m_node && node(m_node)->is_boolean();
}

std::size_t Json::size() const {
    if (!isArray() && !isObject()) return 0;
    return node(m_node)->size();
}

Json Json::at(std::size_t index) const {
    if (!isArray() || index >= node(m_node)->size()) return Json();
    // Aliasing keeps the whole document alive for as long as the element's view exists.
    return Json(std::shared_ptr<const void>(m_node, &(*node(m_node))[index]));
}

Json Json::get(std::string_view key) const {
    if (!isObject()) return Json();
    const Value& object = *node(m_node);
    auto it = object.find(key);
    if (it == object.end()) return Json();
    return Json(std::shared_ptr<const void>(m_node, &*it));
}

// True for a member whose value is null as well, which get(key).isNull() cannot tell from a
// missing one.
bool Json::has(std::string_view key) const {
    return isObject() && node(m_node)->find(key) != node(m_node)->end();
}

std::string Json::asString(const std::string& defaultValue) const {
    if (!isString()) return defaultValue;
    return node(m_node)->get<std::string>();
}

std::string Json::getString(std::string_view key, const std::string& defaultValue) const {
    return get(key).asString(defaultValue);
}

long long Json::asInt(long long defaultValue) const {
    if (!isNumber()) return defaultValue;
    const Value& value = *node(m_node);
    // Tested first because is_number_integer() also holds for unsigned values; 9223372036854775808
    // would not fit and gives the default.
    if (value.is_number_unsigned()) {
        auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<long long>::max())) {
            return defaultValue;
        }
        return static_cast<long long>(number);
    }
    if (value.is_number_integer()) return value.get<long long>();
    // Whole floating-point values count as integers: 3.0 gives 3, while 3.5 gives the default.
    double number = value.get<double>();
    // 2^63 itself does not fit; every double below it with no fraction does.
    constexpr double kLimit = 9223372036854775808.0;
    if (!std::isfinite(number) || std::trunc(number) != number || number >= kLimit ||
        number < -kLimit) {
        return defaultValue;
    }
    return static_cast<long long>(number);
}

long long Json::getInt(std::string_view key, long long defaultValue) const {
    return get(key).asInt(defaultValue);
}

bool Json::asBool(bool defaultValue) const {
    if (!isBool()) return defaultValue;
    return node(m_node)->get<bool>();
}

std::vector<std::string> Json::keys() const {
    std::vector<std::string> names;
    if (!isObject()) return names;
    for (const auto& item : node(m_node)->items())
        names.push_back(item.key());
    return names;
}

std::string Json::dump() const {
    if (!m_node) return "null";
    // Invalid UTF-8 in a string becomes U+FFFD here; the default handler would throw.
    return node(m_node)->dump(-1, ' ', false, Value::error_handler_t::replace);
}

}  // namespace engine
