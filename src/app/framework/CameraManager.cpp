/*
 * Fades the main camera's background towards a colour, one step per update, and looks up the asset
 * whose queue runs such operations.
 */
#include "app/framework/CameraManager.h"

#include "engine/assets/Resources.h"

namespace Quorvane::Cameras {
namespace Operations {

REGISTER_COMPONENT(CameraFadeOutOperation);

CameraFadeInOperation::CameraFadeInOperation(Color desiredColor, float duration)
    : m_DesiredColor(desiredColor), m_Duration(duration)
{
}

void CameraFadeInOperation::Update(float deltaTime)
{
    const Color left = m_DesiredColor - m_CurrentColor;
    m_IsDone = glm::length(Vec4(left.r, left.g, left.b, left.a)) < 0.00001f;
    if (m_IsDone)
        return;
    // With a frame time of 0.02 and m_Duration 5, each update covers a tenth of what is left. Such
    // steps only approach the target, hence the small threshold above.
    m_CurrentColor = Lerp(m_CurrentColor, m_DesiredColor, deltaTime * m_Duration);
    if (m_MainCamera)
        m_MainCamera->background = m_CurrentColor;
}

} // namespace Operations

REGISTER_ASSET(CameraManager);

std::shared_ptr<CameraManager> CameraManager::Instance()
{
    // Resources loads each asset once.
    return Resources::TryLoad<CameraManager>("Cameras/CameraManager");
}

} // namespace Quorvane::Cameras
