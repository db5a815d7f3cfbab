#pragma once

class Core;
class FileChooser;
class SettingWidget;

// Builds the settings window and connects what it asks for to the controller: the connection
// probes, the service address, the file dialogs and the support text.
SettingWidget *createSettingWindow(Core *core, FileChooser *chooser);
