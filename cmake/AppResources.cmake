# Resources made at build time: the type faces (TTF from the npm woff2 subsets,
# Material Icons) under qrc:/fonts, and the splash logo and chime
# under qrc:/Velmora/assets.

# --- fonts ---------------------------------------------------------------
set(velmora_font_dir ${CMAKE_CURRENT_BINARY_DIR}/fonts)
set(velmora_npm_dir ${PROJECT_SOURCE_DIR}/third_party/npm/node_modules/@fontsource)
# package:weight:style — the weights the theme uses.
set(velmora_faces
  fraunces:400:italic fraunces:500:italic fraunces:600:italic
  work-sans:400:normal work-sans:500:normal work-sans:700:normal)
set(velmora_font_files "")
foreach(face ${velmora_faces})
  string(REPLACE ":" ";" parts ${face})
  list(GET parts 0 pkg)
  list(GET parts 1 weight)
  list(GET parts 2 style)
  set(latin ${velmora_npm_dir}/${pkg}/files/${pkg}-latin-${weight}-${style}.woff2)
  set(ext ${velmora_npm_dir}/${pkg}/files/${pkg}-latin-ext-${weight}-${style}.woff2)
  if(NOT EXISTS ${latin} OR NOT EXISTS ${ext})
    message(WARNING "Font ${pkg} ${weight} ${style} missing (run scripts/setup.sh); the platform face stands in")
    continue()
  endif()
  set(out ${velmora_font_dir}/${pkg}-${weight}-${style}.ttf)
  add_custom_command(OUTPUT ${out}
    COMMAND bash ${PROJECT_SOURCE_DIR}/tools/make_font.sh ${latin} ${ext} ${out}
    DEPENDS ${latin} ${ext} ${PROJECT_SOURCE_DIR}/tools/make_font.sh
    COMMENT "Font ${pkg}-${weight}-${style}.ttf"
    VERBATIM)
  list(APPEND velmora_font_files ${out})
endforeach()

# The icon font: Debian's package (scripts/setup.sh), else the file a
# developer names or puts in third_party/fonts. Without it every icon of the
# program would be missing: the configure stops.
find_file(VELMORA_ICON_FONT MaterialIcons-Regular.ttf
  PATHS /usr/share/fonts/truetype/material-design-icons-iconfont ${PROJECT_SOURCE_DIR}/third_party/fonts
  DOC "Material Icons font (MaterialIcons-Regular.ttf)" NO_DEFAULT_PATH)
if(NOT VELMORA_ICON_FONT)
  message(FATAL_ERROR "Material Icons font missing: install fonts-material-design-icons-iconfont "
    "(scripts/setup.sh), put MaterialIcons-Regular.ttf in third_party/fonts, or set VELMORA_ICON_FONT")
endif()
set(out ${velmora_font_dir}/material-icons.ttf)
add_custom_command(OUTPUT ${out}
  COMMAND ${CMAKE_COMMAND} -E copy ${VELMORA_ICON_FONT} ${out}
  DEPENDS ${VELMORA_ICON_FONT}
  VERBATIM)
list(APPEND velmora_font_files ${out})

if(velmora_font_files)
  qt_add_resources(app_core "fonts" PREFIX "/fonts" BASE ${velmora_font_dir} FILES ${velmora_font_files})
endif()

# --- splash logo and chime --------------------------------------------------
set(velmora_gen_dir ${CMAKE_CURRENT_BINARY_DIR}/generated)
set(velmora_logo ${velmora_gen_dir}/assets/icon/windows_velmora.png)
set(velmora_chime ${velmora_gen_dir}/assets/audio/splash_chime.mp3)
add_custom_command(OUTPUT ${velmora_logo} ${velmora_chime}
  COMMAND bash ${PROJECT_SOURCE_DIR}/tools/make_splash_assets.sh ${velmora_logo} ${velmora_chime}
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/make_splash_assets.sh
  COMMENT "Splash logo and chime"
  VERBATIM)
qt_add_resources(app_core "splash_assets" PREFIX "/Velmora" BASE ${velmora_gen_dir}
  FILES ${velmora_logo} ${velmora_chime})
