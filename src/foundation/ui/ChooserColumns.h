#pragma once
// Qt's own file chooser opens at a size where its detail view cuts the
// sizes and dates it lists ("305...KiB", "17 Dec...:05:40"). Once installed,
// every file chooser the application shows fits those columns to what its
// folder lists and grows wide enough to show them beside the names.

// Once per application (later calls do nothing); GUI thread only.
void InstallChooserColumnFit();
