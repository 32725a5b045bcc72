#pragma once

class Tdm;

// Connects the data module's and the framework's hooks to the screens: messages, the wait
// window, the status bar, the cursor, and the posting rules' steps that shared grid commands run.
void wireScreensToDataModule(Tdm& module);
