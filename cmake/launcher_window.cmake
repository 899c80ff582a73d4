# The launcher window: the webview layer on GTK 3 + WebKitGTK 4.1, the
# application context and the embedded front end. Kept apart from
# launcher_backend so the back end builds and tests without a display toolkit.

pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1)
pkg_check_modules(BROTLI_DECODER REQUIRED IMPORTED_TARGET libbrotlidec)
pkg_check_modules(BROTLI_ENCODER REQUIRED IMPORTED_TARGET libbrotlienc)

# Build-time tool: the embedding generator.
add_executable(embed_files tools/embed_files.cpp)
target_link_libraries(embed_files PRIVATE PkgConfig::BROTLI_ENCODER OpenSSL::Crypto)

# embed_directory(NAME DIR [DEPENDS...]): compresses DIR into the generated
# source ${NAME}.cpp, which defines `const EmbeddedFileTable NAME`. The
# generator runs on every build and rewrites its outputs only when DIR changed.
function(embed_directory name dir)
  set(out_cpp ${CMAKE_BINARY_DIR}/generated/${name}.cpp)
  set(out_blob ${CMAKE_BINARY_DIR}/generated/${name}.bin)
  add_custom_target(${name}_embedding
    COMMAND embed_files ${dir} ${out_cpp} ${out_blob} ${name}
    BYPRODUCTS ${out_cpp} ${out_blob}
    DEPENDS embed_files ${ARGN}
    COMMENT "Embedding ${dir}"
    VERBATIM)
  # The blob comes in through .incbin, which the compiler's dependency scan misses.
  set_source_files_properties(${out_cpp} PROPERTIES GENERATED TRUE OBJECT_DEPENDS ${out_blob})
endfunction()

if(TARGET ui_dist)
  embed_directory(embedded_front_end ${CMAKE_BINARY_DIR}/ui-dist ui_dist)
else()
  embed_directory(embedded_front_end ${CMAKE_SOURCE_DIR}/src/app_context/fallback_page)
endif()

# The window icon: raw RGBA pixels drawn with the rest of the artwork (tools/make_artwork.mjs).
set(window_icon_rgba ${CMAKE_SOURCE_DIR}/config/icons/window_icon_256.rgba)
set_source_files_properties(src/app_context/window_icon.cpp PROPERTIES OBJECT_DEPENDS ${window_icon_rgba})

file(GLOB window_sources CONFIGURE_DEPENDS src/webview/*.cpp src/app_context/*.cpp)
add_library(launcher_window STATIC ${window_sources} src/main/startup.cpp
  ${CMAKE_BINARY_DIR}/generated/embedded_front_end.cpp)
add_dependencies(launcher_window embedded_front_end_embedding)
target_compile_definitions(launcher_window PRIVATE WINDOW_ICON_RGBA="${window_icon_rgba}")
target_include_directories(launcher_window PUBLIC src ${CMAKE_SOURCE_DIR}/config ${CMAKE_BINARY_DIR}/generated)
target_link_libraries(launcher_window PUBLIC launcher_backend PkgConfig::GTK3 PkgConfig::WEBKIT PkgConfig::BROTLI_DECODER)

# Developer tool: a PNG of the X display (scripts/run uses it on a virtual display).
add_executable(window-screenshot tools/window_screenshot.cpp)
target_link_libraries(window-screenshot PRIVATE PkgConfig::GTK3)
