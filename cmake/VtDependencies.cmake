# Every outside library the project links, found once. Debian package names are in scripts/debian-packages.txt.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Multimedia Network)
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBPLIST REQUIRED IMPORTED_TARGET libplist-2.0)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswscale libswresample)
# libavfilter apart: only a decoder that meets interlaced video loads it (its own libraries are many).
pkg_check_modules(AVFILTER REQUIRED IMPORTED_TARGET libavfilter)
pkg_check_modules(SOUNDTOUCH REQUIRED IMPORTED_TARGET soundtouch)
pkg_check_modules(LIBHEIF REQUIRED IMPORTED_TARGET libheif)
# libheif's own HEVC decoder (libde265) again, with worker threads of our choosing.
pkg_check_modules(LIBDE265 REQUIRED IMPORTED_TARGET libde265)
# What the project links for FFmpeg, libheif and libde265: their libraries loaded on their first call (see
# VtLazyLink.cmake), as most processes - most test cases among them - decode nothing.
include(VtLazyLink)
vt_lazy_link_library(vt_ffmpeg PkgConfig::FFMPEG)
vt_lazy_link_library(vt_avfilter PkgConfig::AVFILTER)
vt_lazy_link_library(vt_heif PkgConfig::LIBHEIF)
vt_lazy_link_library(vt_de265 PkgConfig::LIBDE265)
pkg_check_modules(GLFW REQUIRED IMPORTED_TARGET glfw3)
pkg_check_modules(GLEW REQUIRED IMPORTED_TARGET glew)
pkg_check_modules(LOG4CXX REQUIRED IMPORTED_TARGET liblog4cxx)
pkg_check_modules(AMRNB REQUIRED IMPORTED_TARGET opencore-amrnb)
pkg_check_modules(SQLITE REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
find_package(OpenGL REQUIRED COMPONENTS OpenGL)
find_package(Boost 1.74 REQUIRED COMPONENTS filesystem system)
find_package(Threads REQUIRED)
find_program(FFMPEG_TOOL ffmpeg REQUIRED)
find_program(HEIF_ENC_TOOL heif-enc)
