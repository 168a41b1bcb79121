#pragma once

#include "app/framework/Operations.h"
#include "engine/render/Camera.h"

namespace Quorvane::Cameras {
namespace Operations {

/// An operation on the main camera.
class CameraOperation : public Quorvane::Operations::Operation {};

/// Moves the main camera's background to a colour.
class CameraFadeInOperation final : public CameraOperation {
public:
    /// Each update covers the frame time times `duration` of the remaining way, so a larger value is quicker.
    CameraFadeInOperation(Color desiredColor, float duration);

    void Update(float deltaTime) override;

private:
    Ref<Camera> m_MainCamera = Camera::Main();
    Color m_CurrentColor = m_MainCamera ? m_MainCamera->background : Color::Black();
    Color m_DesiredColor;
    float m_Duration;
};

/// A marker without behaviour.
class CameraFadeOutOperation final : public Component {};

} // namespace Operations

/// Holds the framework's queue of camera operations.
class CameraManager : public Asset {
public:
    /// Null when the game has no such asset.
    static std::shared_ptr<CameraManager> Instance();

    Quorvane::Operations::OperationsManager<Operations::CameraOperation> m_CameraOperations;

    void Init() {}
    void OnUpdate(float deltaTime) { m_CameraOperations.Update(deltaTime); }
};

} // namespace Quorvane::Cameras
