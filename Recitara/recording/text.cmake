# The text pipeline: encodings, detection, rich text, voice-2 markup, and the decoding
# that turns a source into the text a recording speaks.

# Portable core: no platform calls, built natively and into every Windows binary that
# needs it (the program and the encoding library).
add_library(recitara_text_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/text_encoding.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rtf_to_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/voice2_markup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_pipeline.cpp)
target_include_directories(recitara_text_core PUBLIC ${CMAKE_CURRENT_LIST_DIR})
set_target_properties(recitara_text_core PROPERTIES POSITION_INDEPENDENT_CODE ON)
recitara_warnings(recitara_text_core)

if(WIN32)
  target_sources(recitara_app PRIVATE ${CMAKE_CURRENT_LIST_DIR}/text_decoding.cpp)
  target_link_libraries(recitara_app PUBLIC recitara_text_core HFFile)
else()
  add_executable(recitara-text ${CMAKE_CURRENT_LIST_DIR}/recitara_text_main.cpp)
  target_link_libraries(recitara-text PRIVATE recitara_text_core)
  recitara_warnings(recitara-text)
  set_target_properties(recitara-text PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endif()
