# The product's version (from project()) and names, for the code (Version.h), the DLL's
# version resource, the packages and the manual. mk_version carries the generated header.
set(MK_PRODUCT_NAME "ZRK mossKeel")
set(MK_PRODUCT_DESCRIPTION "ZRK mossKeel - opto compressor")
set(MK_VENDOR_NAME "Quillfen")
set(MK_VENDOR_DOMAIN "quillfen.com")
# The effect's unique ID (four characters), as hosts and our preset files know it.
set(MK_UNIQUE_ID "QZMK")
# The effect's key below the vendor's in the settings store (the registry on Windows).
set(MK_SETTINGS_KEY "ZRKMK1")
if(PROJECT_VERSION_MAJOR GREATER 9 OR PROJECT_VERSION_MINOR GREATER 9 OR PROJECT_VERSION_PATCH GREATER 9)
  # The effect's version answer has one decimal digit per part.
  message(FATAL_ERROR "version ${PROJECT_VERSION}: each part must be a single digit")
endif()

set(MK_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/Version.h.in ${MK_GENERATED_DIR}/mk/Version.h @ONLY)
add_library(mk_version INTERFACE)
target_include_directories(mk_version INTERFACE ${MK_GENERATED_DIR})
# For scripts/package.sh: the version alone.
file(WRITE ${MK_GENERATED_DIR}/version.txt "${PROJECT_VERSION}\n")
