# AngelScript 2.35.1, built from Debian's own source package for bookworm (angelscript
# 2.35.1+ds-3, the source of Debian's angelscript-dev), which scripts/setup.sh gets through apt,
# checks and unpacks into build-deps/ with Debian's patches applied. Debian's binary library keeps the
# library's assertions, and its compiler asserts when it folds two constants after it has reported
# that it cannot convert them (a bitwise operator or a shift between constants that are not 32-bit
# numbers, `true | false`): a story script holding one would end the player. Built with NDEBUG, as
# the library is meant to ship, such a script fails to build like any other that does not compile.
# Where the library itself is at fault, our own patches mend it (angelscript-patches/, applied by
# this file in the order of their series on a copy of the source in the build folder), each
# saying what it mends.
#
# Two static libraries, as Debian splits them: the library (the gnuc project's sources) and the
# add-ons the player uses (string, array, math). The file add-ons and the script builder, whose
# includes read files, are not built: a story's script reaches only what the player registers.
# Both are compiled with -O2 and -fno-strict-aliasing, as the gnuc project asks, as C++17 with GNU
# extensions (the compiler's default, which Debian's build had), and never with the project's
# warnings or -Werror. The sanitizer build, where the fuzz targets are, adds AddressSanitizer and
# the fuzzer's coverage, so the fuzzers see inside the compiler; the player's builds have neither.
set(VYL_ANGELSCRIPT_SOURCE_DIR ${PROJECT_SOURCE_DIR}/build-deps/angelscript-2.35.1+ds-3
    CACHE PATH "Debian's AngelScript source package, unpacked by scripts/setup.sh")
set(as_dir ${VYL_ANGELSCRIPT_SOURCE_DIR})
if(NOT EXISTS ${as_dir}/angelscript/source/as_compiler.cpp)
  message(FATAL_ERROR "AngelScript's source is not in ${as_dir}: run scripts/setup.sh, which gets Debian's "
                      "source package (angelscript 2.35.1+ds-3) and unpacks it there")
endif()
file(STRINGS ${as_dir}/angelscript/include/angelscript.h as_version REGEX "^#define ANGELSCRIPT_VERSION_STRING ")
file(STRINGS ${as_dir}/angelscript/include/angelscript.h as_patched REGEX "AS_DEBIAN_LIB")
if(NOT as_version MATCHES "\"2\\.35\\.1\"" OR NOT as_patched)
  message(FATAL_ERROR "${as_dir} does not hold AngelScript 2.35.1 with Debian's patches: remove it and run "
                      "scripts/setup.sh again")
endif()

# The project's patches, in the order of their series, on a copy of the library's folders in the
# build folder named after the patch set: a changed patch makes a new copy, whose every source is
# then new to the build, and the copies of earlier sets are removed.
set(as_patch_dir ${CMAKE_CURRENT_LIST_DIR}/angelscript-patches)
file(STRINGS ${as_patch_dir}/series as_patches REGEX "^[^#]")
set(as_patch_set "")
foreach(patch ${as_patches})
  file(SHA256 ${as_patch_dir}/${patch} patch_hash)
  string(APPEND as_patch_set "${patch_hash} ${patch}\n")
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${as_patch_dir}/series)
list(TRANSFORM as_patches PREPEND ${as_patch_dir}/ OUTPUT_VARIABLE as_patch_files)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${as_patch_files})
string(SHA256 as_patch_set "${as_dir}\n${as_patch_set}")
string(SUBSTRING ${as_patch_set} 0 12 as_patch_set)
set(as_copy ${CMAKE_BINARY_DIR}/angelscript-${as_patch_set})
if(NOT EXISTS ${as_copy}/patched)
  file(GLOB as_old_copies LIST_DIRECTORIES true ${CMAKE_BINARY_DIR}/angelscript-*)
  if(as_old_copies)
    file(REMOVE_RECURSE ${as_old_copies})
  endif()
  file(COPY ${as_dir}/angelscript/source ${as_dir}/angelscript/include DESTINATION ${as_copy}.tmp/angelscript)
  file(COPY ${as_dir}/add_on DESTINATION ${as_copy}.tmp)
  foreach(patch ${as_patch_files})
    execute_process(COMMAND patch -p1 --batch --forward --no-backup-if-mismatch -i ${patch}
                    WORKING_DIRECTORY ${as_copy}.tmp RESULT_VARIABLE patch_result OUTPUT_VARIABLE patch_output
                    ERROR_VARIABLE patch_output)
    if(NOT patch_result EQUAL 0)
      file(REMOVE_RECURSE ${as_copy}.tmp)
      message(FATAL_ERROR "${patch} does not apply to AngelScript's source in ${as_dir}:\n${patch_output}")
    endif()
  endforeach()
  file(TOUCH ${as_copy}.tmp/patched)
  file(RENAME ${as_copy}.tmp ${as_copy})
endif()
set(as_dir ${as_copy})

# The headers as Debian installs them, and only those of what is built: angelscript.h, and the
# add-ons' under angelscript/ (#include <angelscript/scriptarray.h>).
set(as_include ${CMAKE_BINARY_DIR}/angelscript/include)
configure_file(${as_dir}/angelscript/include/angelscript.h ${as_include}/angelscript.h COPYONLY)
foreach(header scriptstdstring/scriptstdstring.h scriptarray/scriptarray.h scriptmath/scriptmath.h)
  get_filename_component(name ${header} NAME)
  configure_file(${as_dir}/add_on/${header} ${as_include}/angelscript/${name} COPYONLY)
endforeach()

# The gnuc project's file list (angelscript/projects/gnuc/Makefile, with Debian's patches); each
# calling-convention file compiles only on its own processor.
set(as_sources
  as_atomic.cpp as_builder.cpp as_bytecode.cpp as_callfunc.cpp as_callfunc_arm.cpp as_callfunc_arm64.cpp
  as_callfunc_mips.cpp as_callfunc_ppc.cpp as_callfunc_ppc_64.cpp as_callfunc_sh4.cpp as_callfunc_x86.cpp
  as_callfunc_x64_gcc.cpp as_callfunc_x64_mingw.cpp as_compiler.cpp as_context.cpp as_configgroup.cpp
  as_datatype.cpp as_generic.cpp as_gc.cpp as_globalproperty.cpp as_memory.cpp as_module.cpp
  as_objecttype.cpp as_outputbuffer.cpp as_parser.cpp as_restore.cpp as_scriptcode.cpp
  as_scriptengine.cpp as_scriptfunction.cpp as_scriptnode.cpp as_scriptobject.cpp as_string.cpp
  as_string_util.cpp as_thread.cpp as_tokenizer.cpp as_typeinfo.cpp as_variablescope.cpp)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(arm|aarch64)")
  enable_language(ASM)
  list(APPEND as_sources as_callfunc_arm_gcc.S as_callfunc_arm64_gcc.S)
endif()
list(TRANSFORM as_sources PREPEND ${as_dir}/angelscript/source/)
add_library(angelscript_library STATIC ${as_sources})
target_include_directories(angelscript_library PRIVATE ${as_dir}/angelscript/include)

add_library(angelscript_addons STATIC
  ${as_dir}/add_on/scriptstdstring/scriptstdstring.cpp ${as_dir}/add_on/scriptstdstring/scriptstdstring_utils.cpp
  ${as_dir}/add_on/scriptarray/scriptarray.cpp ${as_dir}/add_on/scriptmath/scriptmath.cpp)
target_include_directories(angelscript_addons PRIVATE ${as_include})
target_link_libraries(angelscript_addons PRIVATE angelscript_library)

# Setting the targets' own options replaces what the top CMakeLists gives every target (warnings,
# -Werror, the undefined-behaviour checks); -O2 comes after the build type's flags, so it holds
# in every configuration. (The directory's definitions, VYL_VALIDATE, still reach the compiler
# and mean nothing to the library.) AddressSanitizer and the fuzzer's coverage come back where the
# rest has them.
set(as_options -O2 -fno-strict-aliasing -w)
if(VYL_SANITIZE OR VYL_FUZZ)
  list(APPEND as_options -fsanitize=address -fno-omit-frame-pointer)
endif()
if(VYL_FUZZ)
  list(APPEND as_options -fsanitize=fuzzer-no-link)
endif()
foreach(target angelscript_library angelscript_addons)
  set_target_properties(${target} PROPERTIES
    COMPILE_OPTIONS "${as_options}"
    COMPILE_DEFINITIONS "AS_USE_NAMESPACE;NDEBUG"
    CXX_STANDARD 17
    CXX_EXTENSIONS ON)
endforeach()

# What the floors link: the namespace every user of the library needs, the headers, both libraries.
add_library(angelscript_deps INTERFACE)
target_include_directories(angelscript_deps SYSTEM INTERFACE ${as_include})
target_compile_definitions(angelscript_deps INTERFACE AS_USE_NAMESPACE)
target_link_libraries(angelscript_deps INTERFACE angelscript_addons angelscript_library Threads::Threads)
