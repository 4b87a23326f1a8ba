# Flags shared by every target of both builds. Both builds must compute the same samples:
# no contraction into fused multiply-adds and no fast-math.
set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "" FORCE)
endif()

add_compile_options(-ffp-contract=off -fno-fast-math -Wall -Wextra)
if(MK_WERROR)
  add_compile_options(-Werror)
endif()

if(MK_SANITIZE STREQUAL "address")
  # float-cast-overflow is not part of "undefined": it catches NaN or huge values turned into integers.
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
                      -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
elseif(MK_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
if(MK_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # gcc's flow analysis sees poorly through the sanitizers' instrumentation and reports
  # uninitialised values that are not; the plain -Werror build keeps checking for real ones.
  add_compile_options(-Wno-maybe-uninitialized)
endif()

if(WIN32)
  # The DLL and the test programs import only Windows system DLLs. No link time in their
  # headers: the same sources give the same files (scripts/package.sh sets the release date).
  add_link_options(-static -static-libgcc -static-libstdc++ -Wl,--no-insert-timestamp)
endif()
