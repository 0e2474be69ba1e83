// The one palette of the application's artwork: every icon, badge, thumbnail and template picture the
// resource painter draws takes its colours from here. The application chrome is dark (grey 24 and 15)
// with a blue accent; menus are white with a blue hover row. Plain constants, any thread.
#pragma once

#include <QColor>

namespace palette {

// surfaces
inline const QColor kChrome{24, 24, 24};
inline const QColor kChromeDeep{15, 15, 15};
inline const QColor kSurface{43, 45, 50};
inline const QColor kSurfaceLine{70, 74, 82};

// icon strokes: on the dark chrome, and on the white menus (whose hovered row is blue, so the hover
// form of a menu icon is white)
inline const QColor kIconOnDark{166, 166, 166};
inline const QColor kIconOnDarkBright{222, 222, 222};
inline const QColor kIconOnLight{77, 77, 77};
inline const QColor kIconOnHoverRow{255, 255, 255};

// accents
inline const QColor kAccent{98, 164, 224};
inline const QColor kAccentDeep{22, 108, 221};
inline const QColor kAccentSoft{118, 191, 243};
inline const QColor kGreen{61, 190, 122};
inline const QColor kOrange{240, 160, 48};
inline const QColor kRed{229, 72, 77};
inline const QColor kPurple{142, 124, 240};
inline const QColor kPink{229, 104, 157};
inline const QColor kGold{255, 209, 102};
inline const QColor kWhite{255, 255, 255};
inline const QColor kInk{51, 51, 51};

}  // namespace palette
