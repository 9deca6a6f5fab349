# The drawing layer: geometry, colours, font descriptions and the device
# context painters draw through. The Qt-free part lives in kplatform, the
# QPainter device context in kplatform_qt.
target_sources(kplatform PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/logfont.cpp
    ${CMAKE_CURRENT_LIST_DIR}/device_context.cpp
    ${CMAKE_CURRENT_LIST_DIR}/recording_device_context.cpp)
if(KAVREL_WITH_QT)
  target_sources(kplatform_qt PRIVATE ${CMAKE_CURRENT_LIST_DIR}/qt/qt_device_context.cpp)
endif()

kavrel_add_test(platform_drawing_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/logfont_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/text_layout_test.cpp
    LIBS kplatform)
kavrel_add_test(platform_drawing_qt_tests QT
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/qt_device_context_test.cpp
    LIBS kplatform_qt)
