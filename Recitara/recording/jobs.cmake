# Recording jobs and voice previews.

# Portable core: names, format codes, the converter's command line and the job's check
# points. Built natively for its tests and into the program.
add_library(recitara_recording_core STATIC ${CMAKE_CURRENT_LIST_DIR}/recording_core.cpp ${CMAKE_CURRENT_LIST_DIR}/daisy_book.cpp)
target_include_directories(recitara_recording_core PUBLIC ${CMAKE_CURRENT_LIST_DIR})
# The speech library's format table gives a track's bytes a second.
target_include_directories(recitara_recording_core PRIVATE ${CMAKE_SOURCE_DIR}/HFSpeech)
target_link_libraries(recitara_recording_core PUBLIC recitara_text_core)
recitara_warnings(recitara_recording_core)

if(WIN32)
  target_sources(recitara_app PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/recording_jobs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/voice_preview.cpp
    ${CMAKE_CURRENT_LIST_DIR}/speech_binding.cpp)
  target_link_libraries(recitara_app PUBLIC recitara_recording_core)
  target_include_directories(recitara_app PRIVATE ${CMAKE_SOURCE_DIR}/HFSpeech)
endif()
