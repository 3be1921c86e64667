// The base of everything a form owns: a name, an owner that frees it, a tag, and the hook
// through which the form-description reader sets its properties.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class TObject {
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* sender)>;

// One value of a form description: 12, 'text', an identifier, or a set [akLeft, akTop].
struct DescribedValue {
    enum class Kind { Integer, String, Identifier, Set };
    Kind kind = Kind::Integer;
    long long integer = 0;
    std::string text; // String and Identifier
    std::vector<std::string> items; // Set
};

// What a component may ask the reader while its properties are set.
class DescriptionContext {
public:
    virtual ~DescriptionContext() = default;
    // The form's published handler of that name; raises when there is none.
    virtual TNotifyEvent Method(std::string_view name) = 0;
};

class TComponent : public TObject {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return m_owner; }
    const std::string& Name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }

    // Takes ownership of `component`, whose owner must be this; components are freed in
    // reverse order of insertion when the owner goes.
    template <class T> T& InsertComponent(std::unique_ptr<T> component)
    {
        T& result = *component;
        m_components.push_back(std::move(component));
        return result;
    }
    TComponent* FindComponent(std::string_view name) const;
    // Frees the owned components, the last created first.
    void DestroyComponents();
    int ComponentCount() const { return int(m_components.size()); }
    TComponent* Components(int index) const { return m_components[std::size_t(index)].get(); }

    // Sets one property named in a form description; false when the component has no such property.
    virtual bool SetDescribedProperty(
        std::string_view name, const DescribedValue& value, DescriptionContext& context);
    // Runs once every property of the description has been set.
    virtual void Loaded() { }

private:
    TComponent* m_owner;
    std::string m_name;
    int m_tag = 0;
    std::vector<std::unique_ptr<TComponent>> m_components;
};

// A whole-number property of a form description, and the component's setter for it.
template <class Component> struct DescribedInteger {
    std::string_view name;
    void (Component::*set)(int);
};

// Sets `name` when it is one of `properties` and the value a whole number; false otherwise.
template <class Component, std::size_t Count>
bool SetDescribedInteger(Component& component, std::string_view name, const DescribedValue& value,
    const DescribedInteger<Component> (&properties)[Count])
{
    if (value.kind != DescribedValue::Kind::Integer)
        return false;
    for (const auto& property : properties) {
        if (property.name == name) {
            (component.*property.set)(int(value.integer));
            return true;
        }
    }
    return false;
}

// Creates a component owned by `owner`, as the platform's `new TTimer(owner)` does.
template <class T, class... Arguments> T& CreateComponent(TComponent& owner, Arguments&&... arguments)
{
    return owner.InsertComponent(std::make_unique<T>(&owner, std::forward<Arguments>(arguments)...));
}

} // namespace kv
