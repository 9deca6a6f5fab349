# Dialog units to pixels, for every dialog that keeps its template's sizes.
if(KAVREL_WITH_QT)
  target_sources(kplatform_qt PRIVATE ${CMAKE_CURRENT_LIST_DIR}/qt/dialog_units.cpp)
endif()
