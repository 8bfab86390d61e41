#pragma once
// The host layer, whole, in one header for the programs built on it (the
// desktop program in shell/ and the setup program in setup/).
#include <korvan/app.hpp>
#include <korvan/assets.hpp>
#include <korvan/builder.hpp>
#include <korvan/command.hpp>
#include <korvan/context.hpp>
#include <korvan/geometry.hpp>
#include <korvan/log.hpp>
#include <korvan/result.hpp>
#include <korvan/startup.hpp>
#include <korvan/thread.hpp>
#include <korvan/tray.hpp>
#include <korvan/window.hpp>
#include <korvan/window_def.hpp>
#include <korvan/window_event.hpp>
