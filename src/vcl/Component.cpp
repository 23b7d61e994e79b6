#include "Component.h"

#include <algorithm>

namespace Vcl {

TComponent::TComponent(TComponent *owner)
    : m_owner(owner)
{
    if (m_owner)
        m_owner->m_components.push_back(this);
}

TComponent::~TComponent()
{
    DestroyComponents();
    if (m_owner)
        std::erase(m_owner->m_components, this);
}

TComponent *TComponent::FindComponent(std::string_view name) const
{
    if (name.empty())
        return nullptr;
    const auto found = std::find_if(m_components.begin(), m_components.end(),
        [name](const TComponent *component) { return component->Name() == name; });
    return found == m_components.end() ? nullptr : *found;
}

void TComponent::DestroyComponents()
{
    // Each leaves the list as it goes, and may take others of it along.
    while (!m_components.empty())
        delete m_components.back();
}

} // namespace Vcl
