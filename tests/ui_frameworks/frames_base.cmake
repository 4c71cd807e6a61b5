# The panel, popup and feedback frameworks with the pieces of the game they stand on, their sources
# listed, so their tests build and run while other subsystems of src/ are mid-change. Without the
# spine's own test library the whole game library stands in.
include_guard(GLOBAL)
if(NOT TARGET tumbra_spine_base)
  add_library(tumbra_frames_base INTERFACE)
  target_link_libraries(tumbra_frames_base INTERFACE tumbra_game)
  return()
endif()
set(frames_src ${CMAKE_SOURCE_DIR}/src)
add_library(tumbra_frames_base STATIC
  ${frames_src}/ui/UIManager.cpp
  ${frames_src}/ui/BasePanel.cpp
  ${frames_src}/ui/PanelBuilder.cpp
  ${frames_src}/ui/PopupController.cpp
  ${frames_src}/ui/PopUp.cpp
  ${frames_src}/ui/LoadingPopup.cpp
  ${frames_src}/ui/ToastMessage.cpp
  ${frames_src}/ui/PopupBuilder.cpp
  ${frames_src}/audio/HapticManager.cpp
  ${frames_src}/audio/ShareManager.cpp
  ${frames_src}/audio/ShareSheet.cpp
  ${frames_src}/audio/ControlScaleOnClick.cpp
  ${frames_src}/audio/NeverSleepSetter.cpp
  ${frames_src}/audio/TargetFrameSetter.cpp
  ${frames_src}/audio/GlobalSoundManager.cpp
  ${frames_src}/audio/SoundResourceTable.cpp
  ${frames_src}/util/HelperButton.cpp)
target_include_directories(tumbra_frames_base PUBLIC ${CMAKE_SOURCE_DIR} ${frames_src})
target_link_libraries(tumbra_frames_base PUBLIC tumbra_spine_base tumbra_engine_core tumbra_engine_anim
  tumbra_engine_app tumbra_engine_render tumbra_engine_ui tumbra_engine_audio)
