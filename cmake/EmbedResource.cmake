# embed_resource(TARGET NAME FILE): compiles FILE into TARGET as the byte array
# kvx::resources::NAME, a std::string_view.
function(embed_resource target name file)
  set(_out "${CMAKE_CURRENT_BINARY_DIR}/embedded/${name}.cpp")
  add_custom_command(
    OUTPUT "${_out}"
    COMMAND ${CMAKE_COMMAND} -DIN=${file} -DOUT=${_out} -DNAME=${name}
            -P "${PROJECT_SOURCE_DIR}/cmake/EmbedResourceScript.cmake"
    DEPENDS "${file}" "${PROJECT_SOURCE_DIR}/cmake/EmbedResourceScript.cmake"
    COMMENT "Embedding ${name}")
  target_sources(${target} PRIVATE "${_out}")
endfunction()
