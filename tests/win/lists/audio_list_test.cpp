// placeholder until the audio tests are written
