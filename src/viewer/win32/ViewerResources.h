// Resource identifiers of logview on Windows, shared by the resource
// script and the code. Plain #defines: the resource compiler reads them.
#pragma once

#define IDI_VIEWERICON 1
