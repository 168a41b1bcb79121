/*
 * Keeps the shared list of enabled renderers and binds their layer and order.
 */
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
    // Closes the gap, so the others keep their order.
    std::erase(gEnabled, this);
}

} // namespace engine
