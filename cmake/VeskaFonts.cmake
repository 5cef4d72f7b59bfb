# Fetches the open-licence fonts that Debian does not package, pinned and hash-checked, into a cache
# outside the source tree, and sets VESKA_FONT_FILES to every font file the toolkit embeds.
#
# Lato comes from Debian (fonts-lato). Fira Sans and Heebo come from the npm registry as the TTF
# files of their Expo packages. A tarball whose SHA-256 differs from the pinned one stops the
# configuration; nothing is ever taken from an unchecked download.

set(VESKA_FONT_CACHE "" CACHE PATH "Where the fetched font packages are kept (default: ~/.cache/veska/fonts)")
if(NOT VESKA_FONT_CACHE)
  if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(_veska_font_cache "$ENV{XDG_CACHE_HOME}/veska/fonts")
  elseif(DEFINED ENV{HOME})
    set(_veska_font_cache "$ENV{HOME}/.cache/veska/fonts")
  else()
    set(_veska_font_cache "${CMAKE_BINARY_DIR}/fonts-cache")
  endif()
else()
  set(_veska_font_cache "${VESKA_FONT_CACHE}")
endif()

set(VESKA_LATO_DIR "/usr/share/fonts/truetype/lato" CACHE PATH "Folder of Debian's Lato TTF files")

# veska_fetch_npm_font(PACKAGE VERSION SHA256 OUT_DIR)
# The tarball is kept in the cache and checked on every configuration; the fonts are unpacked from
# the checked tarball into the build tree. npm runs no script of the package.
function(veska_fetch_npm_font package version sha256 out_dir)
  string(REGEX REPLACE "^@([^/]+)/(.+)$" "\\1-\\2" tarball_stem "${package}")
  set(tarball "${_veska_font_cache}/${tarball_stem}-${version}.tgz")
  set(extracted "${CMAKE_BINARY_DIR}/fonts/${tarball_stem}-${version}")
  file(MAKE_DIRECTORY "${_veska_font_cache}")

  set(actual "")
  if(EXISTS "${tarball}")
    file(SHA256 "${tarball}" actual)
  endif()
  if(NOT actual STREQUAL sha256)
    file(REMOVE "${tarball}")
    file(REMOVE_RECURSE "${extracted}")
    find_program(VESKA_NPM npm)
    if(NOT VESKA_NPM)
      message(FATAL_ERROR "Fonts: npm is needed to fetch ${package}@${version} (run scripts/setup.sh)")
    endif()
    message(STATUS "Fonts: fetching ${package}@${version}")
    execute_process(COMMAND "${VESKA_NPM}" pack "${package}@${version}" --silent --ignore-scripts
      WORKING_DIRECTORY "${_veska_font_cache}"
      RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE error TIMEOUT 300)
    if(NOT result EQUAL 0 OR NOT EXISTS "${tarball}")
      message(FATAL_ERROR "Fonts: could not fetch ${package}@${version}: ${error}")
    endif()
    file(SHA256 "${tarball}" actual)
    if(NOT actual STREQUAL sha256)
      file(REMOVE "${tarball}")
      message(FATAL_ERROR "Fonts: ${package}@${version} has SHA-256 ${actual}, expected ${sha256}; refusing to use it")
    endif()
  endif()
  if(NOT EXISTS "${extracted}/package")
    file(ARCHIVE_EXTRACT INPUT "${tarball}" DESTINATION "${extracted}" PATTERNS "*.ttf")
  endif()
  set(${out_dir} "${extracted}/package" PARENT_SCOPE)
endfunction()

veska_fetch_npm_font("@expo-google-fonts/fira-sans" "0.4.1"
  "89eaf2db7774f47fb5854c8193386ca5cccd591454555443439e49553d44a710" _veska_fira_dir)
veska_fetch_npm_font("@expo-google-fonts/heebo" "0.4.2"
  "3628f08b80dea7099c9ba0aa81e2019118fd6eccc0137d181505a3b5e330a10d" _veska_heebo_dir)

set(VESKA_FONT_FILES
  "${VESKA_LATO_DIR}/Lato-Medium.ttf"
  "${VESKA_LATO_DIR}/Lato-Regular.ttf"
  "${_veska_heebo_dir}/300Light/Heebo_300Light.ttf"
  "${_veska_heebo_dir}/400Regular/Heebo_400Regular.ttf"
  "${_veska_heebo_dir}/500Medium/Heebo_500Medium.ttf"
  "${_veska_fira_dir}/300Light/FiraSans_300Light.ttf"
  "${_veska_fira_dir}/400Regular/FiraSans_400Regular.ttf"
  "${_veska_fira_dir}/500Medium/FiraSans_500Medium.ttf"
  "${_veska_fira_dir}/700Bold/FiraSans_700Bold.ttf")
foreach(font ${VESKA_FONT_FILES})
  if(NOT EXISTS "${font}")
    message(FATAL_ERROR "Fonts: ${font} is missing (Lato comes from Debian's fonts-lato; run scripts/setup.sh)")
  endif()
endforeach()
