#pragma once
// NodeState: what a node tells the automation dump about its game state, as ordered
// key/value pairs (booleans, integers, numbers, texts). A node fills one in its
// describeState() override; the front end writes the pairs as the node's "state" object,
// so game code never touches the JSON writer. Keys are kept in the order they were first
// set; setting a key again replaces its value in place. A plain value, main thread.
//
//   void ClassPig::describeState(engine::NodeState& state) const {
//       state.set("class", getTypeName());
//       state.set("lane", m_roadNum);
//   }

#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

class NodeState {
public:
    using Value = std::variant<bool, long long, double, std::string>;
    using Field = std::pair<std::string, Value>;

    void set(const std::string& key, bool value) { put(key, value); }
    void set(const std::string& key, int value) { put(key, static_cast<long long>(value)); }
    void set(const std::string& key, long long value) { put(key, value); }
    void set(const std::string& key, float value) { put(key, static_cast<double>(value)); }
    void set(const std::string& key, double value) { put(key, value); }
    // Texts; the const char* form keeps a literal from turning into a bool.
    void set(const std::string& key, const char* value) { put(key, std::string(value)); }
    void set(const std::string& key, const std::string& value) { put(key, value); }

    const std::vector<Field>& fields() const { return m_fields; }
    bool empty() const { return m_fields.empty(); }
    // The value set under `key`, or null.
    const Value* find(const std::string& key) const {
        for (const Field& field : m_fields)
            if (field.first == key) return &field.second;
        return nullptr;
    }

private:
    void put(const std::string& key, Value value) {
        for (Field& field : m_fields) {
            if (field.first == key) {
                field.second = std::move(value);
                return;
            }
        }
        m_fields.emplace_back(key, std::move(value));
    }

    std::vector<Field> m_fields;
};

}  // namespace engine
