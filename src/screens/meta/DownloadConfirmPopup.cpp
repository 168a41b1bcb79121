/*
 * Fills the popup's captions from the locale and the total download size whenever it is enabled,
 * so that size must be set beforehand.
 */
#include "screens/meta/DownloadConfirmPopup.h"

#include "content/FileMan.h"
#include "content/Locale.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Text.h"

REGISTER_COMPONENT(DownloadConfirmPopup);

void DownloadConfirmPopup::Bind(Fields& f)
{
    f("m_Title", m_Title);
    f("m_Message", m_Message);
    f("m_ButtonText", m_ButtonText);
    f("m_OKButton", m_OKButton);
}

void DownloadConfirmPopup::OnEnable()
{
    using LocaleIds::kStrings;
    Locale& locale = *Locale::self;
    // The cast comes before the divisions to keep the fraction: 1572864 bytes read as 1.5MB, where
    // whole-number division would give 1.0MB.
    const float megabytes = static_cast<float>(FileMan::self->m_TotalDownloadSize) / 1024 / 1024;
    m_Title->SetText(locale.GetString(kStrings::Confirm_Download_Title));
    m_Message->SetText(Format("{0} {1}\n{2:F1}MB", locale.GetString(kStrings::Confirm_Download_Body_1),
                              locale.GetString(kStrings::Confirm_Download_Body_2), megabytes));
    m_ButtonText->SetText(locale.GetString(kStrings::Confirm_Download_Button));
}
