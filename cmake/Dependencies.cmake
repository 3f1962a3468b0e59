# Every outside library the project links, found once for all targets.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(tinyxml2 REQUIRED CONFIG)
find_package(SDL2 REQUIRED CONFIG)
find_package(SDL2_mixer REQUIRED CONFIG)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libswresample libavutil)
# MIDI: FluidSynth, synthesised a block at a time by the sound stand-in itself.
pkg_check_modules(FLUIDSYNTH REQUIRED IMPORTED_TARGET fluidsynth)
# Content archives: libzip through pkg-config (Debian's CMake package wants zip tools that are
# not installed), zlib for the entries' CRCs.
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
find_package(ZLIB REQUIRED)

# AngelScript 2.35.1 from Debian's source package, built with the player (AngelScript.cmake):
# the interface target angelscript_deps. The library is compiled inside namespace AngelScript, so
# every user needs AS_USE_NAMESPACE. Of the add-on library only the string, array and math
# add-ons are used; the file add-ons and the builder's includes would let a story's script reach
# the disk.
include(${CMAKE_CURRENT_LIST_DIR}/AngelScript.cmake)

if(VYL_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()

# Graphics: OpenGL 3.3 core through GLVND (every entry point exported, no loader: GL_GLEXT_PROTOTYPES
# with <GL/glcorearb.h>), EGL for headless contexts, stb for images, libpng to write the save
# thumbnails, FreeType + fontconfig for fonts.
find_package(OpenGL REQUIRED COMPONENTS OpenGL EGL GLX)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
find_package(PNG REQUIRED)
find_package(Freetype REQUIRED)
find_package(Fontconfig REQUIRED)

# The host window: wxWidgets 3.2 (GTK 3) with its GL canvas. FindwxWidgets has no imported
# target, so it is wrapped; wx's gl library does not bring libGL (GLX) itself.
find_package(wxWidgets 3.2 REQUIRED COMPONENTS gl core base)
add_library(wx_deps INTERFACE)
target_include_directories(wx_deps SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(wx_deps INTERFACE ${wxWidgets_DEFINITIONS})
target_compile_options(wx_deps INTERFACE ${wxWidgets_CXX_FLAGS})
target_link_libraries(wx_deps INTERFACE ${wxWidgets_LIBRARIES} OpenGL::GL)
