/*
 * Exports the marked functions from the library; Windows users import them.
 */
#pragma once

#if defined(_WIN32)
#if defined(VANTILINK_BUILDING)
#define VANTILINK_API __declspec(dllexport)
#else
#define VANTILINK_API __declspec(dllimport)
#endif
#else
#define VANTILINK_API __attribute__((visibility("default")))
#endif
