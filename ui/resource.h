#pragma once

// Identifiers shared by tarnwick.rc and the code. The control identifiers are the ones the form
// logic uses in generate/control_ids.h; the resource compiler needs them as macros.

#define IDR_MAINFRAME 128
#define IDD_ABOUTBOX 100
#define IDD_MAIN 129
#define IDS_ABOUTBOX 101

// System-menu command of the About item (low four bits clear, as system commands require).
#define IDM_ABOUTBOX 0x0010

// A command without a control: ends the program like the close box.
#define ID_EXIT_COMMAND 1025

#define IDC_MODEL_CHECK 1049
#define IDC_MODEL_EDIT 1013
#define IDC_GENERATE 1024
#define IDC_TGZ_EDIT 1038
#define IDC_TGZ_LABEL 1023
#define IDC_CLEAR_ALL_CHECK 1044
#define IDC_BOOT_LOGO_CHECK 1045
#define IDC_BOOT_LOGO_EDIT 1073
#define IDC_BOOT_LOGO_BROWSE 1074
#define IDC_SINGLE_IPC_CHECK 1046
#define IDC_IDLE_CHANNEL_CHECK 1047
#define IDC_VERSION_LOGO_CHECK 1048
#define IDC_SINGLE_IPC_EDIT 1075
#define IDC_IDLE_CHANNEL_EDIT 1077
#define IDC_VERSION_LOGO_EDIT 1078
#define IDC_SINGLE_IPC_BROWSE 1076
#define IDC_IDLE_CHANNEL_BROWSE 1081
#define IDC_VERSION_LOGO_BROWSE 1082
#define IDC_MODEL_COMBO 1022

// The range of identifiers whose clicks go to the option toggle handler.
#define IDC_OPTION_FIRST 1044
#define IDC_OPTION_LAST 1050
