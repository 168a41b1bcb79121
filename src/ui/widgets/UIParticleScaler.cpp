/*
 * Each frame copies the rectangle's size to the emission shape, and takes it as the new baseline
 * until the lock is set.
 */
#include "ui/widgets/UIParticleScaler.h"

#include "engine/render/ParticleSystem.h"
#include "engine/widgets/RectTransform.h"

REGISTER_COMPONENT(UIParticleScaler);

void UIParticleScaler::Bind(Fields& f)
{
    f("mRT", mRT);
    f("mParticleSystem", mParticleSystem);
    f("scaleByHeight", scaleByHeight);
    f("scaleByWidth", scaleByWidth);
    f("mLockAspectRatio", mLockAspectRatio);
    f("mOriginalSize", mOriginalSize);
    f("mParticleSize", mParticleSize);
}

void UIParticleScaler::OnUpdate()
{
    if (!mRT)
        mRT = GetNode().Get<RectTransform>();
    if (!mParticleSystem)
        mParticleSystem = GetNode().Get<ParticleSystem>();
    if (!mRT || !mParticleSystem)
        return;

    const Vec2 size = mRT->Size();
    if (!mLockAspectRatio) {
        mOriginalSize = size;
        mParticleSize = mParticleSystem->StartSize();
    }
    mParticleSystem->SetShapeScale({size, 1});

    const int axis = scaleByHeight ? 1 : 0;
    // Height wins when both flags are set. A baseline of 100 and a height of 150 give 1.5 times
    // the remembered particle size; a zero baseline is never divided by.
    if ((scaleByHeight || scaleByWidth) && mParticleSystem->HasConstantStartSize() && mOriginalSize[axis] > 0)
        mParticleSystem->SetStartSize(size[axis] / mOriginalSize[axis] * mParticleSize);
}
