# Every outside library the project links, found once for all targets.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(tinyxml2 REQUIRED CONFIG)

if(VYL_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
