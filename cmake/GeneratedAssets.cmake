# The generated assets (sprites, sounds, fonts, sample clips and creatives) are made by the
# build, so that a plain `cmake --build` gives a runnable tree. Each script is idempotent; it
# runs again when it or a helper of it changes.
file(GLOB asset_scripts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/scripts/assets/*.sh)
file(GLOB asset_helpers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/scripts/assets/*.py)
set(asset_stamps)
foreach(script IN LISTS asset_scripts)
  get_filename_component(stem ${script} NAME_WE)
  set(stamp ${CMAKE_BINARY_DIR}/generated-assets/${stem}.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND bash ${script} ${CMAKE_SOURCE_DIR}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${script} ${asset_helpers}
    COMMENT "Making the ${stem} assets"
    VERBATIM)
  list(APPEND asset_stamps ${stamp})
endforeach()
add_custom_target(generated_assets ALL DEPENDS ${asset_stamps})
