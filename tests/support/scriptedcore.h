#pragma once

#include "app/core.h"
#include "common/zeltoresources.h"
#include "settings/setting.h"
#include "support/scriptedchooser.h"

#include <memory>

// The controller as the end-to-end tests drive it: logged in, captures kept as PNG, file
// dialogs answered by the chooser it returns (owned by the controller).
inline ScriptedChooser *startScriptedCore(Core **core)
{
    initZeltoResources();
    Setting::instance()->setValue(QStringLiteral("token"), QStringLiteral("e2e-token"));
    Setting::instance()->setValue(QStringLiteral("qualityImage"), 2);
    *core = Core::instance();
    auto chooser = std::make_unique<ScriptedChooser>();
    ScriptedChooser *scripted = chooser.get();
    (*core)->setFileChooser(std::move(chooser));
    return scripted;
}
