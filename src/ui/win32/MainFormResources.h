// Resource identifiers of the Windows window, shared by the resource
// script and the code. Plain #defines: the resource compiler reads them.
#pragma once

#define IDI_MAINICON 1
#define IDD_MAINFORM 100

// Go and Stop carry the dialog manager's own identifiers, so Enter presses
// Go (the default button) and Escape presses Stop (the cancel button).
#define IDC_GOBUTTON 1
#define IDC_STOPBUTTON 2

#define IDC_GROUPBOX1 1001
#define IDC_DEVICECOMBO 1002
#define IDC_RANGERADIOS 1003
#define IDC_DIFFERENTIALCHECK 1004
#define IDC_LABEL3 1005
#define IDC_CHEDIT 1006
#define IDC_LABEL1 1007
#define IDC_HZEDIT 1008
#define IDC_LOGFORMATRADIOS 1009
#define IDC_DEPTHLABEL 1010
#define IDC_LOGMEMO 1011
// The items of the two radio groups, in their order: item k is first + k.
#define IDC_RANGEITEM0 1020
#define IDC_RANGEITEMS 7
#define IDC_LOGFORMATITEM0 1030
#define IDC_LOGFORMATITEMS 5
