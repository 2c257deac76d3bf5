# Recording jobs and voice previews.

# Portable core: names, format codes, the converter's command line, the job in its three
# stages (plan, record, outputs) and the talking-book writer. Built natively for its tests
# and into the program.
add_library(recitara_recording_core STATIC ${CMAKE_CURRENT_LIST_DIR}/recording_core.cpp
  ${CMAKE_CURRENT_LIST_DIR}/job_plan.cpp ${CMAKE_CURRENT_LIST_DIR}/job_record.cpp
  ${CMAKE_CURRENT_LIST_DIR}/job_outputs.cpp ${CMAKE_CURRENT_LIST_DIR}/job_book.cpp
  ${CMAKE_CURRENT_LIST_DIR}/daisy_book.cpp)
target_include_directories(recitara_recording_core PUBLIC ${CMAKE_CURRENT_LIST_DIR})
# The speech library's format table gives a track's bytes a second.
target_include_directories(recitara_recording_core PRIVATE ${CMAKE_SOURCE_DIR}/HFSpeech)
target_link_libraries(recitara_recording_core PUBLIC recitara_text_core)
recitara_warnings(recitara_recording_core)

if(WIN32)
  target_sources(recitara_app PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/recording_jobs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/job_platform.cpp
    ${CMAKE_CURRENT_LIST_DIR}/job_settings_win32.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rec_dialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/clipboard_text.cpp
    ${CMAKE_CURRENT_LIST_DIR}/voice_preview.cpp
    ${CMAKE_CURRENT_LIST_DIR}/speech_binding.cpp)
  target_link_libraries(recitara_app PUBLIC recitara_recording_core)
  target_include_directories(recitara_app PRIVATE ${CMAKE_SOURCE_DIR}/HFSpeech)
endif()
