// Ownership and naming of components.
#include "platform/forms/TComponent.h"

namespace kv {

TComponent::TComponent(TComponent* owner)
    : m_owner(owner)
{
}

TComponent::~TComponent()
{
    DestroyComponents();
}

void TComponent::DestroyComponents()
{
    // Later components may refer to earlier ones (a timer's handler to an image), so the last
    // created goes first.
    while (!m_components.empty())
        m_components.pop_back();
}

TComponent* TComponent::FindComponent(std::string_view name) const
{
    for (const auto& component : m_components)
        if (component->Name() == name)
            return component.get();
    return nullptr;
}

bool TComponent::SetDescribedProperty(std::string_view name, const DescribedValue& value, DescriptionContext&)
{
    if (name == "Tag" && value.kind == DescribedValue::Kind::Integer) {
        m_tag = int(value.integer);
        return true;
    }
    return false;
}

} // namespace kv
