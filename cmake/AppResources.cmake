# Resources made at build time: the type faces (TTF from the npm woff2 subsets,
# Material Icons) under qrc:/fonts, and the splash logo and chime
# under qrc:/Velmora/assets.

# --- the tools, by full path ------------------------------------------------
# On Windows a bare "bash" may be WSL's (or none) and "convert" is the
# system's disk converter: Git's bash and ImageMagick's magick are named.
if(WIN32)
  find_program(VELMORA_BASH bash HINTS "$ENV{ProgramFiles}/Git/bin" "$ENV{ProgramW6432}/Git/bin"
    DOC "Git for Windows' bash.exe")
  if(VELMORA_BASH MATCHES "[Ss]ystem32|WindowsApps")
    message(FATAL_ERROR "${VELMORA_BASH} is WSL's bash: install Git for Windows or set VELMORA_BASH to its bash.exe")
  endif()
  find_program(VELMORA_MAGICK magick DOC "ImageMagick's magick.exe")
else()
  find_program(VELMORA_BASH bash DOC "bash")
  find_program(VELMORA_MAGICK NAMES magick convert DOC "ImageMagick (magick, or convert of ImageMagick 6)")
endif()
find_program(VELMORA_FFMPEG ffmpeg DOC "ffmpeg")
foreach(tool VELMORA_BASH VELMORA_MAGICK VELMORA_FFMPEG)
  if(NOT ${tool})
    message(FATAL_ERROR "${tool} not found: bash (Git for Windows), ImageMagick and ffmpeg make the "
      "type faces and the splash assets (scripts/setup.sh on Linux, the README's Windows section), "
      "or set ${tool} to the program's full path")
  endif()
endforeach()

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
    # A Windows build is one to ship: it never goes out with the platform face.
    if(WIN32)
      message(FATAL_ERROR "Font ${pkg} ${weight} ${style} missing: install the type faces in "
        "third_party\\npm first (the README's Windows section, step 1)")
    endif()
    message(WARNING "Font ${pkg} ${weight} ${style} missing (run scripts/setup.sh); the platform face stands in")
    continue()
  endif()
  set(out ${velmora_font_dir}/${pkg}-${weight}-${style}.ttf)
  add_custom_command(OUTPUT ${out}
    COMMAND ${VELMORA_BASH} ${PROJECT_SOURCE_DIR}/tools/make_font.sh ${latin} ${ext} ${out}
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
  COMMAND ${VELMORA_BASH} ${PROJECT_SOURCE_DIR}/tools/make_splash_assets.sh ${velmora_logo} ${velmora_chime}
          ${VELMORA_MAGICK} ${VELMORA_FFMPEG}
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/make_splash_assets.sh
  COMMENT "Splash logo and chime"
  VERBATIM)
qt_add_resources(app_core "splash_assets" PREFIX "/Velmora" BASE ${velmora_gen_dir}
  FILES ${velmora_logo} ${velmora_chime})
