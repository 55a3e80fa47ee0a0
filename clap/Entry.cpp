/*
 * Exports clap_entry, the table through which a host reaches the library's init, deinit and
 * factory functions.
 */
#include "clap/PluginFactory.h"

// The library's only exported symbol.
extern "C" __attribute__ ((visibility ("default"))) const clap_abi::clap_plugin_entry clap_entry{
    clap_abi::implementedVersion,
    veltrane::clap::initialiseLibrary,
    veltrane::clap::deinitialiseLibrary,
    veltrane::clap::getFactory,
};
