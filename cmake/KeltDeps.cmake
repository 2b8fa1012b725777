# Every external library the game links, gathered in one interface target.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(KDEP REQUIRED IMPORTED_TARGET
  sdl2 openal freetype2 fontconfig libpng zlib ogg vorbis vorbisfile vorbisenc
  gtk+-3.0 libavformat libavcodec libswscale libswresample libavutil)

# OpenCV's core and imgproc packages ship no CMake or pkg-config files.
find_path(OPENCV_INCLUDE_DIR opencv2/core.hpp PATHS /usr/include/opencv4 REQUIRED)
find_library(OPENCV_CORE_LIB opencv_core REQUIRED)
find_library(OPENCV_IMGPROC_LIB opencv_imgproc REQUIRED)

add_library(kelt_deps INTERFACE)
target_link_libraries(kelt_deps INTERFACE PkgConfig::KDEP ${OPENCV_IMGPROC_LIB} ${OPENCV_CORE_LIB} Threads::Threads ${CMAKE_DL_LIBS})
target_include_directories(kelt_deps SYSTEM INTERFACE ${OPENCV_INCLUDE_DIR})
