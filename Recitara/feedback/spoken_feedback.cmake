if(WIN32)
  target_sources(recitara_app PRIVATE ${CMAKE_CURRENT_LIST_DIR}/spoken_feedback.cpp)
endif()
