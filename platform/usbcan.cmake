# The USB-CAN adapter library, in a folder of its own.
add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/usbcan)
