// Placeholder translation unit until the clock lands.
