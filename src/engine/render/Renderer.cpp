#include "engine/render/Renderer.h"

#include "engine/scene/Fields.h"

namespace engine {
namespace {

std::vector<Renderer*> gEnabled;

} // namespace

const std::vector<Renderer*>& Renderer::All()
{
    return gEnabled;
}

void Renderer::SetSortingLayerName(std::string_view name)
{
    mLayer = ParseEnum<SortingLayer>(name).value_or(SortingLayer::Default);
}

void Renderer::Bind(Fields& f)
{
    f("sortingLayer", mLayer);
    f("order", mOrder);
}

void Renderer::OnEnable()
{
    gEnabled.push_back(this);
}

void Renderer::OnDisable()
{
    std::erase(gEnabled, this);
}

} // namespace engine
