#pragma once

// One logging category per subsystem. Debug output is off by default and switched on with the usual Qt
// rules, for example QT_LOGGING_RULES="vexlo.history.debug=true". Messages name files, counts and
// states, never clip contents, tokens, keys, passwords or e-mail addresses.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(log_app) // "vexlo.app"
Q_DECLARE_LOGGING_CATEGORY(log_settings) // "vexlo.settings"
Q_DECLARE_LOGGING_CATEGORY(log_history) // "vexlo.history"
Q_DECLARE_LOGGING_CATEGORY(log_analysis) // "vexlo.analysis"
Q_DECLARE_LOGGING_CATEGORY(log_cloud) // "vexlo.cloud"
Q_DECLARE_LOGGING_CATEGORY(log_platform) // "vexlo.platform"
Q_DECLARE_LOGGING_CATEGORY(log_controller) // "vexlo.controller"
Q_DECLARE_LOGGING_CATEGORY(log_ui) // "vexlo.ui"
