#pragma once
// The JSON reader the game uses for its data files and server replies. A Json is a cheap,
// immutable view of one value inside a parsed document; copies share the document, which
// lives as long as any view of it. Lookups never throw: a missing member, an index out
// of range or a value of another type gives a null Json or the caller's default. Values
// are read-only; any thread may read a document it holds.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Json {
public:
    // A null value.
    Json() = default;

    // The whole text must be one JSON value (surrounding white space allowed); std::nullopt
    // on any syntax error, including invalid UTF-8 in strings.
    static std::optional<Json> parse(std::string_view text);

    bool isNull() const;
    bool isObject() const;
    bool isArray() const;
    bool isString() const;
    bool isNumber() const;
    bool isBool() const;

    // Element count of an array or object, else 0.
    std::size_t size() const;
    // Array element; null Json when out of range or not an array.
    Json at(std::size_t index) const;
    // Object member; null Json when missing or not an object.
    Json get(std::string_view key) const;
    bool has(std::string_view key) const;

    // Text only when the value IS a JSON string; otherwise the default.
    std::string asString(const std::string& defaultValue = "") const;
    std::string getString(std::string_view key, const std::string& defaultValue = "") const;
    // The integer when the value is a JSON number with an integral value that fits a long
    // long (7 and 7.0 alike); otherwise (strings, fractions, out of range) the default.
    long long asInt(long long defaultValue = 0) const;
    long long getInt(std::string_view key, long long defaultValue = 0) const;
    // The value when it is a JSON true/false; otherwise the default.
    bool asBool(bool defaultValue = false) const;

    // Object member names in the order of the text; empty for non-objects.
    std::vector<std::string> keys() const;
    // Compact JSON text of this value ("null" for a null Json); invalid UTF-8 cannot occur
    // since parse rejects it.
    std::string dump() const;

private:
    // Aliases the node inside the document while owning the whole document.
    explicit Json(std::shared_ptr<const void> node) : m_node(std::move(node)) {}
    std::shared_ptr<const void> m_node;
};

}  // namespace engine
