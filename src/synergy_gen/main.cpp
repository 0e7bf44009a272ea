// Placeholder translation unit until the firmware entry lands.
