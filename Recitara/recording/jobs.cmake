if(WIN32)
  target_sources(recitara_app PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/recording_jobs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/voice_preview.cpp)
endif()
