// AppSettings — the application's one place for its settings (user defaults through ZQUserDefaultKit),
// its folders, its localised texts and current language, names for new project and export files, the
// product identity handed to ZQCommonUtils, and a few media and file helpers of the libraries, the
// timeline and the dialogs. Class methods only; its state is process-wide (the language and its tables,
// the product type, the drag-out flag, the installed media library).
//
// Main thread, except saveImage (whose work runs on the global worker pool) and GetAppLang, which any
// thread may call. Folders follow core::Folders: the data folder stands for "Application Support", the
// XDG documents, desktop and downloads folders for the user's folders of those names.
//
//   AppSettings::AppLanguage();                        // set up the language and load its texts
//   label->setText(AppSettings::GetAppLang("untitled"));
#pragma once

#include "app/project/AppMediaLibrary.h"
#include "frameworks/ZQCommonUtils/CommAppInfo.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

class AppSettings {
  public:
    // Settings keys, exactly as stored.
    static inline const QString kKeySaveTime = QStringLiteral("KSaveTime");
    static inline const QString kKeyExitProgram = QStringLiteral("KExitProgram");
    static inline const QString kKeyDefoultSaveFilePath = QStringLiteral("KDefoultSaveFilePath");
    static inline const QString kKeyFrameRatio = QStringLiteral("KFrameRatio");
    static inline const QString kKeyPlayVolum = QStringLiteral("playVolum");
    static inline const QString kKeyAppLanguage = QStringLiteral("userdefaultAppLanguage");
    static inline const QString kKeyFirstLaunch =
        QStringLiteral("finstLunch ");  // the trailing blank is part of it
    static inline const QString kKeyFileLists = QStringLiteral("FileLists");
    // Notifications about what AppSettings keeps.
    static inline const QString kNotificationLangrageChange = QStringLiteral("NotificationLangrageChange");
    static inline const QString kNotificationReloadResource = QStringLiteral("NotificationReloadResource");

    // ---- Localisation
    // The current table's text, else the English one, else a null QString.
    static QString GetAppLang(const QString& key);
    // The same for a key spelled in the code (ASCII).
    static QString GetAppLang(const char* key);
    // Sets up the language (the system's on the first launch, else the stored one), loads both tables and
    // answers the current code.
    static QString AppLanguage();
    // Makes `code` current, stores it, loads its table and hands the product information to
    // ZQCommonUtils. Only the 19 codes of the name table are accepted: any other code changes nothing and
    // answers false.
    static bool SetAppLanguage(const QString& code);
    // The code as last set; null before the first set-up.
    static QString appLang();
    // Load the table of a code (one of the 19) and the English table from "Lan/<code>.txt".
    static void readLang(const QString& code);
    static void readEnglishLang();
    // The language files: the "*.txt" files of the resource folder's "Lan", by name.
    static QStringList getAppLangInfos();
    // Display name of one of the 19 codes; null for any other.
    static QString getLangrageName(const QString& code);
    static const QStringList& languageCodes();
    static bool isFirstLaunch();

    // ---- Settings
    static QString getSaveTime();
    static void saveTime(const QString& minutes);
    static bool closeWindowExitProgram();
    static void setCloseWindowExitProgra(bool exits);
    // The auto-saved untitled project to offer for recovery; empty when none (and cleared when its file
    // is gone).
    static QString defoultSaveWork();
    static void setDefoultSavework(const QString& path);
    static void clearDefoultSave();
    static int defaultFrameRatio();
    static void setDefaultFrameRatio(int ratio);
    static int getPlayVolum();
    static void setPlayVolum(int volume);

    // ---- Folders
    static QString applicationSupportDir();   // <data folder>/Morvella, not created
    static QString pathForDBDir();            // .../database, created
    static QString pathForCoverDir();         // .../cover
    static QString pathForThumbDir();         // .../thumb
    static QString pathForSourceThumbDir();   // .../srcthumb
    static QString pathForSourceAnimation();  // .../Animation
    static QString pathForFile();             // .../File
    static QString exportFileDir();           // <documents>/Zentavo/Morvella/Export, created
    // <documents>/Zentavo/Morvella/Temp/<name>, created as a folder; empty for a name that is not a plain
    // file name.
    static QString tempFilePathByAppendingPathComponent(const QString& name);
    static QString desktopDir();
    static QString documentDir();
    static QString downloadDir();
    // <data folder>/applications/<AppIdentifyName>, created.
    static QString ApplicationDirectory();

    // ---- Names
    // "VideoEdit_<k>" for the first k from n whose ".ve" file is not on the desktop.
    static QString sorceFileNameCount(int n);
    // The first "<folder>/<name>_<k>.<ext>" (k = 1, 2, ...) that does not exist; never `path` itself.
    static QString exportFilePath(const QString& path);
    static QString exportFilePathWithCount(const QString& path, int count);
    // The title, blanks up to 30 characters together with the shortcut text, then the shortcut text.
    static QString title(const QString& title, const QString& keyString);

    // ---- Product identity
    static int AppID();
    static QString AppIdentify();
    static QString AppIdentifyName();
    static QString AppVersion();
    // "saas" unless the application folder's ".APP_TRACK" or ".APP_Type" names another type; computed once.
    static QString AppType();
    // The product record; its web addresses (urlFAQ, urlForum, urlSupport, urlProduct, urlHome) are the
    // help addresses below, empty until configured.
    static CommAppInfo getCommAppInfo();

    // ---- Help addresses
    // The program has no web site of its own: each help entry's address is a setting, and an entry
    // without one is disabled (the About box's link hidden).
    static inline const QString kKeyTutorialUrl = QStringLiteral("Morvella.tutorialUrl");
    static inline const QString kKeyForumUrl = QStringLiteral("Morvella.forumUrl");
    static inline const QString kKeySupportUrl = QStringLiteral("Morvella.supportUrl");
    static inline const QString kKeyFeedbackUrl = QStringLiteral("Morvella.feedbackUrl");
    static inline const QString kKeyUpdateUrl = QStringLiteral("Morvella.updateUrl");
    static inline const QString kKeyProductUrl = QStringLiteral("Morvella.productUrl");
    // The address stored under `key` when it is an absolute http or https address; empty otherwise.
    static QString helpAddress(const QString& key);

    // ---- Media and files
    // Seconds of the media file; 0 when it cannot be read.
    static float getMediaFileTime(const QUrl& url);
    // The frame at 1/600 s, upright, at most 120 x 120; null when there is none.
    static QImage getCoverWithAssetUrl(const QUrl& url);
    // Writes the image as JPEG (quality 0.8) atomically on the global worker pool; returns at once.
    static void saveImage(const QImage& image, const QString& path);
    static QImage thumbImageWithImagePath(const QString& path);
    // <thumb>/<md5 of path>/"<whole seconds>-<quarter index>.jpg".
    static QString getThumbWithFilePath(const QString& path, double seconds);
    // The media file has at least one audio track.
    static bool legalVideoFileWithUrl(const QUrl& url);
    // Files directly in the folder whose names do not begin with ".", by name.
    static QStringList getAllFilesAtFolderPath(const QString& folder);
    // Records a file dropped on the timeline in the media library and posts "NotificationReloadResource";
    // nothing for a recorded file, a file inside the animation folder, or while no media library is
    // installed (logged).
    static void importFileWithSourcePath(const QString& path);
    // The "success" chime; silent when there is no sound or no audio output.
    static void playAudio();
    static void setSourceIsDraggingOut(bool dragging);
    static bool isSourceDraggingOut();

    // ---- Services
    static void setMediaLibrary(std::shared_ptr<AppMediaLibrary> library);
    static std::shared_ptr<AppMediaLibrary> mediaLibrary();
    // Where the system's language comes from (CommLang by default); tests pass their own.
    static void setSystemLanguageSource(std::function<QString()> source);
    // Forgets the language, its tables, the product type and the drag flag (tests and a language reset).
    static void resetProcessState();
};
