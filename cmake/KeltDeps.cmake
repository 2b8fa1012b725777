# External libraries, in two groups: what only the host layer may use (the
# desktop, sound, font and video libraries) and what the game's own code uses
# directly (picture, sound-file and image-processing libraries).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(KHOST REQUIRED IMPORTED_TARGET sdl2 openal freetype2 fontconfig)
# The start-up dialog's toolkit and the movie decoders: only their host
# modules link them (loaded on first use).
pkg_check_modules(KGTK REQUIRED IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(KMOVIE REQUIRED IMPORTED_TARGET openal libavformat libavcodec libswscale libswresample libavutil)
pkg_check_modules(KCOMMON REQUIRED IMPORTED_TARGET libpng zlib ogg vorbis vorbisfile vorbisenc)

# OpenCV's core and imgproc packages ship no CMake or pkg-config files.
find_path(OPENCV_INCLUDE_DIR opencv2/core.hpp PATHS /usr/include/opencv4 REQUIRED)
find_library(OPENCV_CORE_LIB opencv_core REQUIRED)
find_library(OPENCV_IMGPROC_LIB opencv_imgproc REQUIRED)

add_library(kelt_host_deps INTERFACE)
target_link_libraries(kelt_host_deps INTERFACE PkgConfig::KHOST)

add_library(kelt_common_deps INTERFACE)
target_link_libraries(kelt_common_deps INTERFACE PkgConfig::KCOMMON ${OPENCV_IMGPROC_LIB} ${OPENCV_CORE_LIB}
  Threads::Threads ${CMAKE_DL_LIBS})
target_include_directories(kelt_common_deps SYSTEM INTERFACE ${OPENCV_INCLUDE_DIR})
