// ShellAddresses — the web addresses of the application's own that no product record carries: the
// video-tutorial channel pages, one for Chinese and one for every other language. They are settings
// ("Morvella.tutorialVideoUrl", "Morvella.tutorialVideoUrlZh"), empty until configured; an empty address
// leaves its menu item disabled. Only http and https addresses are answered. Main thread.
#pragma once

#include <QString>

namespace ShellAddresses {

inline const QString kTutorialVideoKey = QStringLiteral("Morvella.tutorialVideoUrl");
inline const QString kTutorialVideoZhKey = QStringLiteral("Morvella.tutorialVideoUrlZh");

// The channel page for that language code; empty when none is configured or it is no web address.
QString tutorialVideo(const QString& languageCode);
// The address when it is an absolute http or https address; empty otherwise.
QString webAddress(const QString& address);

}  // namespace ShellAddresses
