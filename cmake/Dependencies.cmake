# Every outside library the project links, found once for all targets.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(tinyxml2 REQUIRED CONFIG)
find_package(SDL2 REQUIRED CONFIG)
find_package(SDL2_mixer REQUIRED CONFIG)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libswresample libavutil)

if(VYL_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

# Graphics: OpenGL 3.3 core through GLVND (every entry point exported, no loader: GL_GLEXT_PROTOTYPES
# with <GL/glcorearb.h>), EGL for headless contexts, stb for images, FreeType + fontconfig for fonts.
find_package(OpenGL REQUIRED COMPONENTS OpenGL EGL)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
find_package(Freetype REQUIRED)
find_package(Fontconfig REQUIRED)
