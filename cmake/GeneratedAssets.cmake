# The build folder holds the game's assets as installed: `assets/` beside the programs, with
# a link to each entry of the source's assets/ and the generated ones (sprites, sounds, fonts,
# sample clips and creatives) made into assets/generated/ by the build, so that a game started
# from any build folder finds them. Each script of scripts/assets writes its own subfolder of
# the folder it is given; it runs again when it or a helper of it changes.
set(SNORTLOCK_ASSETS_DIR ${CMAKE_BINARY_DIR}/assets)
set(SNORTLOCK_GENERATED_ASSETS ${SNORTLOCK_ASSETS_DIR}/generated)
file(MAKE_DIRECTORY ${SNORTLOCK_GENERATED_ASSETS})
file(GLOB source_assets LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
foreach(entry IN LISTS source_assets)
  get_filename_component(name ${entry} NAME)
  if(NOT name STREQUAL "generated")
    file(CREATE_LINK ${entry} ${SNORTLOCK_ASSETS_DIR}/${name} SYMBOLIC)
  endif()
endforeach()

file(GLOB asset_scripts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/scripts/assets/*.sh)
file(GLOB asset_helpers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/scripts/assets/*.py ${CMAKE_SOURCE_DIR}/scripts/assets/*.bash)
set(asset_stamps)
foreach(script IN LISTS asset_scripts)
  get_filename_component(stem ${script} NAME_WE)
  set(stamp ${CMAKE_BINARY_DIR}/generated-assets/${stem}.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND bash ${script} ${SNORTLOCK_GENERATED_ASSETS}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${script} ${asset_helpers}
    COMMENT "Making the ${stem} assets"
    VERBATIM)
  list(APPEND asset_stamps ${stamp})
endforeach()
add_custom_target(generated_assets ALL DEPENDS ${asset_stamps})
