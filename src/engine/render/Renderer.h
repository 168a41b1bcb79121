#pragma once

#include "engine/scene/Node.h"

#include <vector>

namespace engine {

class Painter;

/// Later layers are drawn above earlier ones.
enum class SortingLayer { Background, Default, Foreground, UI, UIPopup };

/// Something that takes a place in the drawing order: by layer, then order, then from far to near. A sprite or
/// particle system inside a canvas is drawn as one of its widgets instead, in the order of the tree.
class Renderer : public Component {
public:
    /// The enabled renderers, oldest first.
    static const std::vector<Renderer*>& All();

    SortingLayer GetSortingLayer() const { return mLayer; }
    void SetSortingLayer(SortingLayer layer) { mLayer = layer; }
    int SortingOrder() const { return mOrder; }
    void SetSortingOrder(int order) { mOrder = order; }

    /// Draws in the node's own space.
    virtual void Draw(Painter&) {}

    void Bind(Fields& f) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    SortingLayer mLayer = SortingLayer::Default;
    int mOrder = 0;
};

} // namespace engine
