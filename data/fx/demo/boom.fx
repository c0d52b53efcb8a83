# A blast that draws nothing itself: a click when it starts and a short shake of the camera.
(soundsStart [data\sounds\click.wav 1 800])
(shakeCam 40 0.5)
